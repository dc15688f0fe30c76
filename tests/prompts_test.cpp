// Checks of the install question, the restart notice and the platform notice
// (src/prompts). Most tests load the real catalogue (res/catalogue.rc) as
// LoadStringA would hand it out on a system of the language's own ANSI code
// page, and compare the boxes with their texts written out in full below. A
// second set uses a made-up string table whose every entry names its own ID,
// so that a box shows exactly which IDs went into it; a third uses oversize
// entries to check where loads are cut. These run on a Windows 95, 98 or
// Me stand-in, where the prompts use the ANSI calls; the last part runs the
// same boxes on a Windows NT stand-in, where they use the wide calls.

#include "launcher_fixture.h"
#include "support/catalogue.h"
#include "../src/prompts/prompts.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

const char kMenuExe[] = "Start.exe";
const DWORD kVersion5 = (DWORD)5 << 16;   // Version=5 in the settings file

enum BoxKind {
    kWarning,     // message 1, a blank line, and the restart text; 0x31
    kQuestion1,   // message 1 as loaded; 0x21
    kQuestion3,   // message 3 with the version text in its places; 0x21
    kNotice,      // message 11 with the CD menu program; 0x30
};

const UINT kWarningFlags = 0x31;    // MB_OKCANCEL | MB_ICONEXCLAMATION
const UINT kQuestionFlags = 0x21;   // MB_OKCANCEL | MB_ICONQUESTION
const UINT kNoticeFlags = 0x30;     // MB_OK | MB_ICONEXCLAMATION
const UINT kPlatformFlags = 0x20;   // MB_OK | MB_ICONQUESTION

// String ID of a message in a language, reduced to 16 bits.
UINT Id(unsigned nLanguage, unsigned nMessage)
{
    // Unsigned 32-bit arithmetic wraps modulo a multiple of 65536.
    return (nLanguage * 100u + nMessage - 100u) & 0xFFFF;
}

size_t Count(const std::string &s, const std::string &sPart)
{
    size_t n = 0;
    for (size_t p = s.find(sPart); p != std::string::npos; p = s.find(sPart, p + 1))
        ++n;
    return n;
}

bool EndsWith(const std::string &s, const std::string &sTail)
{
    return s.size() >= sTail.size() && s.compare(s.size() - sTail.size(), sTail.size(), sTail) == 0;
}

std::vector<WORD> Languages(std::initializer_list<std::pair<WORD, WORD>> ranges)
{
    std::vector<WORD> r;
    for (auto [a, b] : ranges)
        for (WORD w = a; w <= b; ++w)
            r.push_back(w);
    return r;
}

const std::vector<WORD> kAllLanguages = Languages({{1, 18}});
const std::vector<WORD> kNotEastAsian = Languages({{1, 11}, {14, 18}});
const std::vector<WORD> kEastAsian = {12, 13};
const std::vector<WORD> kNoEntries = {0, 19};

// The composed texts of every language, written out (UTF-8), with Start.exe
// as the CD menu program and 5 as the required version.
struct LiteralTexts {
    WORD wLanguage;
    const char *szWarning;   // no reader: message 1, a blank line, the restart text
    const char *szOlder;     // older reader: message 3 with the version
    const char *szNotice;    // Japanese and Chinese: the restart notice after OK
};

const LiteralTexts kTexts[] = {
    {1,
     "Adobe Acrobat Reader is not installed. You can not open this file without Adobe "
     "Acrobat Reader. Do you want to install Adobe Acrobat Reader?\n"
     "\n"
     "After the Acrobat Reader software is installed you may need to restart your PC. "
     "Restart it and run the CD Start.exe program to display the CD menu. With Acrobat "
     "installed, you can view any PDF documents on the CD.",
     "If possible, install Acrobat5. Do you want to install Adobe Acrobat Reader 5?",
     nullptr},
    {2,
     "Adobe Acrobat Reader ist nicht installiert. Ohne Adobe Acrobat Reader können Sie "
     "diese Datei nicht öffnen. Möchten Sie Adobe Acrobat Reader installieren?\n"
     "\n"
     "Nach der Installation von Acrobat Reader müssen Sie Ihren PC eventuell neu "
     "starten. Starten Sie ihn neu, und führen Sie dann das Programm Start.exe auf der "
     "CD aus, um das CD-Menü anzuzeigen. Mit Acrobat können Sie alle PDF-Dokumente auf "
     "der CD lesen.",
     "Installieren Sie nach Möglichkeit Acrobat Reader 5. Möchten Sie Adobe Acrobat "
     "Reader 5 installieren?",
     nullptr},
    {3,
     "Adobe Acrobat Reader n'est pas installé. Vous ne pouvez pas ouvrir ce fichier "
     "sans Adobe Acrobat Reader. Voulez-vous installer Adobe Acrobat Reader ?\n"
     "\n"
     "Une fois Acrobat Reader installé, il peut être nécessaire de redémarrer votre "
     "PC. Redémarrez-le et lancez le programme Start.exe du CD pour afficher le menu "
     "du CD. Avec Acrobat, vous pouvez consulter tous les documents PDF du CD.",
     "Si possible, installez Acrobat Reader 5. Voulez-vous installer Adobe Acrobat "
     "Reader 5 ?",
     nullptr},
    {4,
     "Adobe Acrobat Reader is niet geïnstalleerd. Zonder Adobe Acrobat Reader kunt u "
     "dit bestand niet openen. Wilt u Adobe Acrobat Reader installeren?\n"
     "\n"
     "Na de installatie van Acrobat Reader moet u de pc mogelijk opnieuw opstarten. "
     "Start de pc opnieuw op en voer het programma Start.exe op de cd uit om het "
     "cd-menu weer te geven. Met Acrobat kunt u alle PDF-documenten op de cd bekijken.",
     "Installeer indien mogelijk Acrobat Reader 5. Wilt u Adobe Acrobat Reader 5 "
     "installeren?",
     nullptr},
    {5,
     "Adobe Acrobat Reader non è installato. Senza Adobe Acrobat Reader non è "
     "possibile aprire questo file. Installare Adobe Acrobat Reader?\n"
     "\n"
     "Dopo l'installazione di Acrobat Reader potrebbe essere necessario riavviare il "
     "PC. Riavviarlo ed eseguire il programma Start.exe del CD per visualizzare il "
     "menu del CD. Con Acrobat è possibile visualizzare tutti i documenti PDF del CD.",
     "Se possibile, installare Acrobat Reader 5. Installare Adobe Acrobat Reader 5?",
     nullptr},
    {6,
     "Adobe Acrobat Reader no está instalado. No puede abrir este archivo sin Adobe "
     "Acrobat Reader. ¿Desea instalar Adobe Acrobat Reader?\n"
     "\n"
     "Una vez instalado Acrobat Reader, es posible que tenga que reiniciar el PC. "
     "Reinícielo y ejecute el programa Start.exe del CD para mostrar el menú del CD. "
     "Con Acrobat instalado podrá ver todos los documentos PDF del CD.",
     "Si es posible, instale Acrobat Reader 5. ¿Desea instalar Adobe Acrobat Reader 5?",
     nullptr},
    {7,
     "Adobe Acrobat Reader er ikke installert. Du kan ikke åpne denne filen uten Adobe "
     "Acrobat Reader. Vil du installere Adobe Acrobat Reader?\n"
     "\n"
     "Når Acrobat Reader er installert, kan det hende at du må starte PC-en på nytt. "
     "Start den på nytt og kjør programmet Start.exe på CD-en for å vise CD-menyen. "
     "Når Acrobat er installert, kan du vise alle PDF-dokumentene på CD-en.",
     "Installer om mulig Acrobat Reader 5. Vil du installere Adobe Acrobat Reader 5?",
     nullptr},
    {8,
     "Adobe Acrobat Reader är inte installerad. Du kan inte öppna den här filen utan "
     "Adobe Acrobat Reader. Vill du installera Adobe Acrobat Reader?\n"
     "\n"
     "När du har installerat Acrobat Reader kan du behöva starta om datorn. Starta om "
     "och kör programmet CD Start.exe för att visa cd-menyn. När Acrobat har "
     "installerats, kan du visa PDF-dokumenten på cd-romskivan.",
     "Installera om möjligt Acrobat Reader 5. Vill du installera Adobe Acrobat Reader "
     "5?",
     nullptr},
    {9,
     "Adobe Acrobat Reader er ikke installeret. Du kan ikke åbne denne fil uden Adobe "
     "Acrobat Reader. Vil du installere Adobe Acrobat Reader?\n"
     "\n"
     "Når Acrobat Reader er installeret, skal du muligvis genstarte din pc. Genstart "
     "den, og kør programmet Start.exe på cd'en for at få vist cd-menuen. Når Acrobat "
     "er installeret, kan du se alle PDF-dokumenter på cd'en.",
     "Vil du installere Adobe Acrobat Reader 5?",
     nullptr},
    {10,
     "O Adobe Acrobat Reader não está instalado. Não é possível abrir este ficheiro "
     "sem o Adobe Acrobat Reader. Pretende instalar o Adobe Acrobat Reader?\n"
     "\n"
     "Depois de instalar o Acrobat Reader, poderá ser necessário reiniciar o PC. "
     "Reinicie-o e execute o programa Start.exe do CD para apresentar o menu do CD. "
     "Com o Acrobat instalado, pode ver todos os documentos PDF do CD.",
     "Se possível, instale o Acrobat Reader 5. Pretende instalar o Adobe Acrobat "
     "Reader 5?",
     nullptr},
    {11,
     "Adobe Acrobat Readeria ei ole asennettu. Tätä tiedostoa ei voi avata ilman Adobe "
     "Acrobat Readeria. Haluatko asentaa Adobe Acrobat Readerin?\n"
     "\n"
     "Kun Acrobat Reader on asennettu, tietokone on ehkä käynnistettävä uudelleen. "
     "Käynnistä se uudelleen ja suorita CD-levyn ohjelma Start.exe, niin CD-valikko "
     "tulee näkyviin. Acrobatin avulla voit katsella kaikkia CD-levyn PDF-asiakirjoja.",
     "Asenna mahdollisuuksien mukaan Acrobat Reader 5. Haluatko asentaa Adobe Acrobat "
     "Reader 5 -ohjelman?",
     nullptr},
    {12,
     nullptr,
     "できればAcrobat Reader 5をインストールしてください。Adobe Acrobat Reader "
     "5をインストールしますか？",
     "Acrobat Readerのｾｯﾄｱｯﾌﾟが終了すると、PCの再起動を要求することがあります。\n"
     "PCを再起動した後、CDの中のStart.exeを実行してCDﾒﾆｭｰを開いて下さい。"},
    {13,
     nullptr,
     "如有可能，请安装 Acrobat Reader 5。是否要安装 Adobe Acrobat Reader 5？",
     "安装 Acrobat Reader 后，可能需要重新启动计算机。请重新启动计算机，然后运行光盘上"
     "的 Start.exe 程序以显示光盘菜单。安装 Acrobat 后，即可查看光盘上的所有 PDF "
     "文档。"},
    {14,
     "Adobe Acrobat Reader가 설치되어 있지 않습니다. Adobe Acrobat Reader가 없으면 이 "
     "파일을 열 수 없습니다. Adobe Acrobat Reader를 설치하시겠습니까?\n"
     "\n"
     "Acrobat Reader를 설치한 후 PC를 다시 시작해야 할 수 있습니다. PC를 다시 시작한 "
     "다음 CD의 Start.exe 프로그램을 실행하여 CD 메뉴를 표시하십시오. Acrobat을 "
     "설치하면 CD에 있는 모든 PDF 문서를 볼 수 있습니다.",
     "가능하면 Acrobat Reader 5을(를) 설치하십시오. Adobe Acrobat Reader 5을(를) "
     "설치하시겠습니까?",
     nullptr},
    {15,
     "Adobe Acrobat Reader не установлен. Без Adobe Acrobat Reader этот файл открыть "
     "невозможно. Установить Adobe Acrobat Reader?\n"
     "\n"
     "После установки Acrobat Reader может потребоваться перезагрузка компьютера. "
     "Перезагрузите компьютер и запустите программу Start.exe с компакт-диска, чтобы "
     "открыть меню компакт-диска.  С помощью программы Acrobat Reader можно "
     "просматривать любые документы в формате PDF.",
     "По возможности установите Acrobat Reader 5. Установить Adobe Acrobat Reader 5?",
     nullptr},
    {16,
     "Program Adobe Acrobat Reader nie jest zainstalowany. Bez programu Adobe Acrobat "
     "Reader nie można otworzyć tego pliku. Czy chcesz zainstalować program Adobe "
     "Acrobat Reader?\n"
     "\n"
     "Po zainstalowaniu programu Acrobat Reader może być konieczne ponowne "
     "uruchomienie komputera. Uruchom ponownie komputer, a następnie uruchom program "
     "Start.exe z płyty CD, aby wyświetlić menu płyty. Po zainstalowaniu programu "
     "Acrobat, możesz przeglądać dowolne dokumenty PDF zapisane na CD.",
     "Jeśli to możliwe, zainstaluj program Acrobat Reader 5. Czy chcesz zainstalować "
     "program Adobe Acrobat Reader 5?",
     nullptr},
    {17,
     "Az Adobe Acrobat Reader nincs telepítve. Adobe Acrobat Reader nélkül ez a fájl "
     "nem nyitható meg. Szeretné telepíteni az Adobe Acrobat Readert?\n"
     "\n"
     "Az Acrobat Reader telepítése után előfordulhat, hogy újra kell indítania a "
     "számítógépet. Indítsa újra, majd futtassa a CD-n található Start.exe programot a "
     "CD menüjének megjelenítéséhez. Az Acrobat feltelepítésével megtekintheti a PDF "
     "file-okat.",
     "Ha lehetséges, telepítse az Acrobat Reader 5 programot. Szeretné telepíteni az "
     "Adobe Acrobat Reader 5 programot?",
     nullptr},
    {18,
     "Aplikace Adobe Acrobat Reader není nainstalována. Bez aplikace Adobe Acrobat "
     "Reader nelze tento soubor otevřít. Chcete nainstalovat aplikaci Adobe Acrobat "
     "Reader?\n"
     "\n"
     "Po instalaci aplikace Acrobat Reader bude možná nutné restartovat počítač. "
     "Restartujte jej a spusťte program Start.exe z disku CD, aby se zobrazila nabídka "
     "disku CD. Instalovaný Acrobat Reader vám umožní prohlížet veškeré PDF dokumenty "
     "na CD ROM.",
     "Pokud je to možné, nainstalujte aplikaci Acrobat Reader 5. Chcete nainstalovat "
     "aplikaci Adobe Acrobat Reader 5?",
     nullptr},
    {0, "\n\n", "", nullptr},
    {19, "\n\n", "", nullptr},
};

// ---------------------------------------------------------------------------
// Fixture: the catalogue source, read once

class Prompts : public LauncherTest {
protected:
    static void SetUpTestSuite()
    {
        s_entries = new std::vector<CatalogueEntry>;
        s_error = new std::string;
        s_bRead = ReadCatalogue(CATALOGUE_RC_PATH, s_entries, s_error);
    }
    static void TearDownTestSuite()
    {
        delete s_entries;
        delete s_error;
    }

    void SetUp() override
    {
        LauncherTest::SetUp();
        ASSERT_TRUE(s_bRead) << *s_error;
        ASSERT_FALSE(s_entries->empty());
        strcpy(LauncherSettings.szMenuExe, kMenuExe);
        LauncherSettings.dwRequiredVersion = kVersion5;
        LauncherSettings.nPlatformFamily = 1;   // Windows 95, 98, Me: the ANSI calls
    }

    // The string table as a system of the language's code page would load
    // it. A language without entries gets the Western table, so that every
    // other language's entries are there to be picked by a wrong ID.
    void UseLanguage(WORD wLanguage)
    {
        unsigned nCp = CodePageOfLanguage(wLanguage);
        m_strings = CatalogueForCodePage(*s_entries, nCp ? nCp : 1252);
        fake::W().strings = m_strings;
        fake::W().uAnsiCodePage = nCp ? nCp : 1252;
        LauncherSettings.wLanguage = wLanguage;
    }

    // Catalogue entry of message n in the current language, empty if none.
    std::string Entry(unsigned nMessage) const
    {
        auto it = m_strings.find(Id(LauncherSettings.wLanguage, nMessage));
        return it == m_strings.end() ? std::string() : it->second;
    }

    std::string Caption() const { return Entry(2); }

    // What a box of this kind shows in the current language: the question
    // of message 1 is that entry as loaded; the other texts are those
    // written out in kTexts, in the language's code page, with sMenu for the
    // CD menu program.
    std::string ExpectedText(BoxKind kind, const std::string &sMenu = kMenuExe) const
    {
        WORD w = LauncherSettings.wLanguage;
        if (kind == kQuestion1)
            return Entry(1);
        for (const LiteralTexts &t : kTexts) {
            if (t.wLanguage != w)
                continue;
            const char *sz = kind == kWarning ? t.szWarning : kind == kQuestion3 ? t.szOlder : t.szNotice;
            if (!sz)
                break;
            std::string sUtf8 = sz, sText;
            size_t nMenu = sUtf8.find(kMenuExe);
            if (nMenu != std::string::npos)
                sUtf8.replace(nMenu, strlen(kMenuExe), sMenu);
            unsigned nCp = CodePageOfLanguage(w);
            EXPECT_TRUE(Utf8ToCodePage(sUtf8, nCp ? nCp : 1252, &sText)) << sUtf8;
            return sText;
        }
        ADD_FAILURE() << "no text written out for language " << w << ", box kind " << kind;
        return "";
    }

    static UINT ExpectedFlags(BoxKind kind)
    {
        switch (kind) {
        case kWarning: return kWarningFlags;
        case kQuestion1:
        case kQuestion3: return kQuestionFlags;
        case kNotice: return kNoticeFlags;
        }
        return 0;
    }

    // Owner-less box with a caption given (not null).
    static void ExpectOwnerless(const fake::MessageBoxCall &b)
    {
        EXPECT_EQ(nullptr, b.hOwner);
        EXPECT_FALSE(b.bCaptionNull);
        EXPECT_EQ(LauncherSettings.nPlatformFamily == 0, b.bWide);
    }

    static std::vector<CatalogueEntry> *s_entries;
    static std::string *s_error;
    static bool s_bRead;
    std::map<unsigned, std::string> m_strings;
};

std::vector<CatalogueEntry> *Prompts::s_entries;
std::string *Prompts::s_error;
bool Prompts::s_bRead;

// ---------------------------------------------------------------------------
// The boxes of AskInstallAcrobat, language by language, with the real
// catalogue

struct AskCase {
    const char *szName;
    std::vector<WORD> languages;
    int bWin95A;
    int messageNo;
    int nFirstAnswer;             // what the platform gives for the first box
    std::vector<BoxKind> boxes;   // what is shown, in order
};

const AskCase kAskCases[] = {
    // No reader, not Windows 95 A: one warning that carries the restart text.
    {"missing_warning_ok", kNotEastAsian, 0, 1, IDOK, {kWarning}},
    {"missing_warning_cancel", kNotEastAsian, 0, 1, IDCANCEL, {kWarning}},
    {"missing_warning_not_shown", {1, 2, 15}, 0, 1, 0, {kWarning}},
    // Japanese and Chinese: the question, and the restart notice after OK.
    {"missing_east_asian_ok", kEastAsian, 0, 1, IDOK, {kQuestion1, kNotice}},
    {"missing_east_asian_cancel", kEastAsian, 0, 1, IDCANCEL, {kQuestion1}},
    {"missing_east_asian_not_shown", kEastAsian, 0, 1, 0, {kQuestion1}},
    // Windows 95 A: the question alone, never a restart text.
    {"missing_win95a_ok", kAllLanguages, 1, 1, IDOK, {kQuestion1}},
    {"missing_win95a_cancel", {1, 12, 13, 15}, 1, 1, IDCANCEL, {kQuestion1}},
    {"missing_win95a_any_nonzero_flag", {1, 12, 13}, 2, 1, IDOK, {kQuestion1}},
    // Older reader: the question alone, bar Japanese and Chinese on a
    // system other than Windows 95 A.
    {"older_ok", kNotEastAsian, 0, 3, IDOK, {kQuestion3}},
    {"older_cancel", kNotEastAsian, 0, 3, IDCANCEL, {kQuestion3}},
    {"older_not_shown", {1, 9}, 0, 3, 0, {kQuestion3}},
    {"older_win95a_ok", kAllLanguages, 1, 3, IDOK, {kQuestion3}},
    {"older_east_asian_ok", kEastAsian, 0, 3, IDOK, {kQuestion3, kNotice}},
    {"older_east_asian_cancel", kEastAsian, 0, 3, IDCANCEL, {kQuestion3}},
    {"older_east_asian_not_shown", kEastAsian, 0, 3, 0, {kQuestion3}},
    // Language numbers without entries: empty texts and captions.
    {"no_entries_missing", kNoEntries, 0, 1, IDOK, {kWarning}},
    {"no_entries_missing_win95a", kNoEntries, 1, 1, IDCANCEL, {kQuestion1}},
    {"no_entries_older", kNoEntries, 0, 3, IDOK, {kQuestion3}},
};

class AskInstall : public Prompts, public ::testing::WithParamInterface<AskCase> {};

TEST_P(AskInstall, ShowsTheBoxesOfTheCaseAndReturnsTheFirstButton)
{
    const AskCase &c = GetParam();
    for (WORD wLanguage : c.languages) {
        SCOPED_TRACE("language " + std::to_string(wLanguage));
        fake::Reset();
        UseLanguage(wLanguage);
        LauncherSettings.bWin95A = c.bWin95A;
        // A second box, if any, answers otherwise than the first, so that a
        // result taken from the wrong box shows.
        fake::W().boxAnswers = {c.nFirstAnswer, c.nFirstAnswer == IDCANCEL ? IDOK : IDCANCEL};

        if (wLanguage >= 1 && wLanguage <= 18) {
            // The entries the boxes are made of are really there.
            ASSERT_FALSE(Entry(1).empty());
            ASSERT_FALSE(Caption().empty());
            ASSERT_EQ(1u, Count(Entry(11), "%s"));
        }

        EXPECT_EQ(c.nFirstAnswer, AskInstallAcrobat(fake::TestInstance(), c.messageNo, 2));

        const auto &boxes = fake::W().boxes;
        ASSERT_EQ(c.boxes.size(), boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE("box " + std::to_string(i));
            ExpectOwnerless(boxes[i]);
            EXPECT_EQ(ExpectedText(c.boxes[i]), boxes[i].sText);
            EXPECT_EQ(Caption(), boxes[i].sCaption);
            EXPECT_EQ(ExpectedFlags(c.boxes[i]), boxes[i].uType);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AskInstall, ::testing::ValuesIn(kAskCases),
                         [](const ::testing::TestParamInfo<AskCase> &i) { return std::string(i.param.szName); });

// ---------------------------------------------------------------------------
// The composed texts, checked against the wording of the catalogue

TEST_F(Prompts, EnglishWarningIsMessage1BlankLineAndRestartTextWithTheMenuProgram)
{
    UseLanguage(1);
    EXPECT_EQ(IDOK, AskInstallAcrobat(fake::TestInstance(), 1, 2));
    ASSERT_EQ(1u, fake::W().boxes.size());
    const fake::MessageBoxCall &b = fake::W().boxes[0];
    EXPECT_EQ("Adobe Acrobat Reader is not installed. You can not open this file without Adobe Acrobat Reader. "
              "Do you want to install Adobe Acrobat Reader?\n\n"
              "After the Acrobat Reader software is installed you may need to restart your PC. "
              "Restart it and run the CD Start.exe program to display the CD menu. "
              "With Acrobat installed, you can view any PDF documents on the CD.",
              b.sText);
    EXPECT_EQ("Note", b.sCaption);
    EXPECT_EQ(kWarningFlags, b.uType);
    ExpectOwnerless(b);
}

// Message 12 follows message 11 with nothing put between; the blanks at the
// join are those of the entries.
struct JoinCase {
    WORD wLanguage;
    const char *szEnd11;  // the end of message 11, as written in the catalogue source
    const char *szMore;   // message 12, as written in the catalogue source
    size_t nBlanks;       // blanks at the join
};

const JoinCase kJoins[] = {
    {15, "чтобы открыть меню компакт-диска. ",
     " С помощью программы Acrobat Reader можно просматривать любые документы в формате PDF.", 2},
    {16, "aby wyświetlić menu płyty. ",
     "Po zainstalowaniu programu Acrobat, możesz przeglądać dowolne dokumenty PDF zapisane na CD.", 1},
    {17, "a CD menüjének megjelenítéséhez. ", "Az Acrobat feltelepítésével megtekintheti a PDF file-okat.", 1},
    {18, "aby se zobrazila nabídka disku CD. ",
     "Instalovaný Acrobat Reader vám umožní prohlížet veškeré PDF dokumenty na CD ROM.", 1},
};

TEST_F(Prompts, WarningAppendsMessage12WithTheBlanksOfTheJoin)
{
    for (const JoinCase &c : kJoins) {
        SCOPED_TRACE("language " + std::to_string(c.wLanguage));
        fake::Reset();
        UseLanguage(c.wLanguage);
        std::string sEnd11, sMore;
        ASSERT_TRUE(Utf8ToCodePage(c.szEnd11, CodePageOfLanguage(c.wLanguage), &sEnd11));
        ASSERT_TRUE(Utf8ToCodePage(c.szMore, CodePageOfLanguage(c.wLanguage), &sMore));

        AskInstallAcrobat(fake::TestInstance(), 1, 2);
        ASSERT_EQ(1u, fake::W().boxes.size());
        const std::string &sText = fake::W().boxes[0].sText;

        ASSERT_TRUE(EndsWith(sText, sMore)) << sText;
        std::string sBefore = sText.substr(0, sText.size() - sMore.size());
        EXPECT_TRUE(EndsWith(sBefore, sEnd11)) << sBefore;
        // Count the blanks on both sides of the join.
        std::string sJoin = sBefore + sMore.substr(0, sMore.find_first_not_of(' '));
        size_t nBlanks = sJoin.size() - 1 - sJoin.find_last_not_of(' ');
        EXPECT_EQ(c.nBlanks, nBlanks);
        EXPECT_EQ(1u, Count(sText, kMenuExe));
        EXPECT_EQ(0u, Count(sText, "%s"));
        EXPECT_EQ(0u, Count(sText, "\n\n\n"));
        EXPECT_EQ(ExpectedText(kWarning), sText);
    }
}

// German and the other languages whose message 12 is a lone blank: the
// warning ends with the last character of message 11.
TEST_F(Prompts, WarningOfLanguages2To8LeavesOutTheirBlankMessage12)
{
    for (WORD w : Languages({{2, 8}})) {
        SCOPED_TRACE("language " + std::to_string(w));
        fake::Reset();
        UseLanguage(w);
        ASSERT_EQ(" ", Entry(12));
        AskInstallAcrobat(fake::TestInstance(), 1, 2);
        ASSERT_EQ(1u, fake::W().boxes.size());
        const std::string &sText = fake::W().boxes[0].sText;
        EXPECT_EQ(ExpectedText(kWarning), sText);
        ASSERT_FALSE(sText.empty());
        EXPECT_NE(' ', sText.back());
    }
}

TEST_F(Prompts, JapaneseRestartNoticeFollowsOkOnTwoLines)
{
    UseLanguage(12);
    fake::W().boxAnswers = {IDOK};
    EXPECT_EQ(IDOK, AskInstallAcrobat(fake::TestInstance(), 1, 2));
    ASSERT_EQ(2u, fake::W().boxes.size());
    EXPECT_EQ(Entry(1), fake::W().boxes[0].sText);
    EXPECT_EQ(0u, Count(fake::W().boxes[0].sText, kMenuExe));
    const std::string &sNotice = fake::W().boxes[1].sText;
    ASSERT_EQ(1u, Count(sNotice, "\n"));
    std::string sFirst = sNotice.substr(0, sNotice.find('\n'));
    std::string sSecond = sNotice.substr(sNotice.find('\n') + 1);
    std::string sFirstLine, sSecondLine;
    ASSERT_TRUE(Utf8ToCodePage("Acrobat Readerのｾｯﾄｱｯﾌﾟが終了すると、PCの再起動を要求することがあります。", 932, &sFirstLine));
    ASSERT_TRUE(Utf8ToCodePage("PCを再起動した後、CDの中のStart.exeを実行してCDﾒﾆｭｰを開いて下さい。", 932, &sSecondLine));
    EXPECT_EQ(sFirstLine, sFirst);
    EXPECT_EQ(sSecondLine, sSecond);
    std::string sCaption;
    ASSERT_TRUE(Utf8ToCodePage("注意", 932, &sCaption));
    EXPECT_EQ(sCaption, fake::W().boxes[0].sCaption);
    EXPECT_EQ(sCaption, fake::W().boxes[1].sCaption);
}

// The version text is the upper 16 bits of the required version, unsigned,
// in decimal, in both places of message 3 (in the one place of Danish).
struct VersionCase {
    DWORD dwRequired;
    WORD wLanguage;
    const char *szText;
};

const VersionCase kVersionTexts[] = {
    {kVersion5, 1, "If possible, install Acrobat5. Do you want to install Adobe Acrobat Reader 5?"},
    {kVersion5, 9, "Vil du installere Adobe Acrobat Reader 5?"},
    {0x0005FFFF, 1, "If possible, install Acrobat5. Do you want to install Adobe Acrobat Reader 5?"},
    {0x000A0000, 1, "If possible, install Acrobat10. Do you want to install Adobe Acrobat Reader 10?"},
    {0x80000000, 1, "If possible, install Acrobat32768. Do you want to install Adobe Acrobat Reader 32768?"},
    {0xFFFF0000, 1, "If possible, install Acrobat65535. Do you want to install Adobe Acrobat Reader 65535?"},
    {0xFFFF0000, 9, "Vil du installere Adobe Acrobat Reader 65535?"},
    {0x0000FFFF, 1, "If possible, install Acrobat0. Do you want to install Adobe Acrobat Reader 0?"},
};

TEST_F(Prompts, OlderReaderQuestionNamesTheRequiredVersion)
{
    for (const VersionCase &c : kVersionTexts) {
        SCOPED_TRACE(::testing::Message() << "language " << c.wLanguage << ", version 0x" << std::hex << c.dwRequired);
        fake::Reset();
        UseLanguage(c.wLanguage);
        LauncherSettings.dwRequiredVersion = c.dwRequired;
        EXPECT_EQ(IDOK, AskInstallAcrobat(fake::TestInstance(), 3, 2));
        ASSERT_EQ(1u, fake::W().boxes.size());
        EXPECT_EQ(c.szText, fake::W().boxes[0].sText);
        EXPECT_EQ(kQuestionFlags, fake::W().boxes[0].uType);
    }
}

TEST_F(Prompts, LanguagesWithoutEntriesShowEmptyTextsAndCaptions)
{
    for (WORD w : kNoEntries) {
        SCOPED_TRACE("language " + std::to_string(w));
        fake::Reset();
        UseLanguage(w);
        AskInstallAcrobat(fake::TestInstance(), 1, 2);
        AskInstallAcrobat(fake::TestInstance(), 3, 2);
        ShowPlatformNotice(fake::TestInstance(), 4, 2);
        const auto &b = fake::W().boxes;
        ASSERT_EQ(3u, b.size());
        EXPECT_EQ("\n\n", b[0].sText);
        EXPECT_EQ(kWarningFlags, b[0].uType);
        EXPECT_EQ("", b[1].sText);
        EXPECT_EQ(kQuestionFlags, b[1].uType);
        EXPECT_EQ("", b[2].sText);
        EXPECT_EQ(kPlatformFlags, b[2].uType);
        for (const auto &x : b) {
            EXPECT_EQ("", x.sCaption);
            ExpectOwnerless(x);
        }
    }
}

// ---------------------------------------------------------------------------
// ShowPlatformNotice with the real catalogue

TEST_F(Prompts, PlatformNoticeShowsMessage4UnderTheCaption)
{
    for (WORD w : kAllLanguages) {
        SCOPED_TRACE("language " + std::to_string(w));
        fake::Reset();
        UseLanguage(w);
        fake::W().boxAnswers = {0};
        ShowPlatformNotice(fake::TestInstance(), 4, 2);
        ASSERT_EQ(1u, fake::W().boxes.size());
        const fake::MessageBoxCall &b = fake::W().boxes[0];
        ExpectOwnerless(b);
        EXPECT_EQ(kPlatformFlags, b.uType);
        ASSERT_FALSE(Caption().empty());
        EXPECT_EQ(Caption(), b.sCaption);
        if (w <= 10) {
            ASSERT_FALSE(Entry(4).empty());
            EXPECT_EQ(Entry(4), b.sText);
        } else {
            EXPECT_EQ("", b.sText);
        }
        if (w == 1) {
            EXPECT_EQ("This application is for Windows 95/98/Me/NT/2000.", b.sText);
            EXPECT_EQ("Note", b.sCaption);
        }
    }
}

// ---------------------------------------------------------------------------
// Which string IDs go into which box: a made-up table where every entry
// names its own ID. Entries without a placeholder carry a "%%", which shows
// whether they went through the formatter. Message 12 has none, as it is
// formatted together with message 11.

class PromptIds : public LauncherTest {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        std::vector<unsigned> languages = {657, 65535};
        for (unsigned nLanguage = 0; nLanguage <= 19; ++nLanguage)
            languages.push_back(nLanguage);
        for (unsigned nLanguage : languages) {
            for (unsigned n = 1; n <= 12; ++n) {
                UINT uId = Id(nLanguage, n);
                std::string s = "<" + std::to_string(uId);
                if (n == 3)
                    s += ":%s:%s";
                else if (n == 11)
                    s += ":%s";
                else if (n != 12)
                    s += "%%";
                fake::W().strings[uId] = s + ">";
            }
        }
        strcpy(LauncherSettings.szMenuExe, kMenuExe);
        LauncherSettings.dwRequiredVersion = kVersion5;
        LauncherSettings.nPlatformFamily = 1;
    }
};

struct ShownBox {
    std::string sText;
    std::string sCaption;
    UINT uType;
};

struct IdCase {
    const char *szName;
    WORD wLanguage;
    int bWin95A;
    int messageNo;
    int captionNo;
    bool bPlatformNotice;        // ShowPlatformNotice rather than AskInstallAcrobat
    std::vector<ShownBox> boxes;
};

const IdCase kIdCases[] = {
    {"english_warning", 1, 0, 1, 2, false,
     {{"<1%%>\n\n<11:Start.exe>", "<2%%>", 0x31}}},
    {"german_warning_without_12", 2, 0, 1, 2, false,
     {{"<101%%>\n\n<111:Start.exe>", "<102%%>", 0x31}}},
    {"danish_warning_without_12", 9, 0, 1, 2, false,
     {{"<801%%>\n\n<811:Start.exe>", "<802%%>", 0x31}}},
    {"korean_warning_without_12", 14, 0, 1, 2, false,
     {{"<1301%%>\n\n<1311:Start.exe>", "<1302%%>", 0x31}}},
    {"russian_warning_with_12", 15, 0, 1, 2, false,
     {{"<1401%%>\n\n<1411:Start.exe><1412>", "<1402%%>", 0x31}}},
    {"czech_warning_with_12", 18, 0, 1, 2, false,
     {{"<1701%%>\n\n<1711:Start.exe><1712>", "<1702%%>", 0x31}}},
    {"language_0_warning", 0, 0, 1, 2, false,
     {{"<65437%%>\n\n<65447:Start.exe>", "<65438%%>", 0x31}}},
    // Far beyond the catalogue, the ID wraps at 16 bits: 656 * 100 + 1 is
    // 65601, ID 65; 65534 * 100 + 1 is 6553401, ID 65337.
    {"language_657_wraps", 657, 0, 1, 2, false,
     {{"<65%%>\n\n<75:Start.exe>", "<66%%>", 0x31}}},
    {"language_65535_wraps", 65535, 0, 3, 2, false,
     {{"<65339:5:5>", "<65338%%>", 0x21}}},
    {"language_19_warning", 19, 0, 1, 2, false,
     {{"<1801%%>\n\n<1811:Start.exe>", "<1802%%>", 0x31}}},
    {"japanese_question_and_notice", 12, 0, 1, 2, false,
     {{"<1101%%>", "<1102%%>", 0x21}, {"<1111:Start.exe>", "<1102%%>", 0x30}}},
    {"chinese_older_question_and_notice", 13, 0, 3, 2, false,
     {{"<1203:5:5>", "<1202%%>", 0x21}, {"<1211:Start.exe>", "<1202%%>", 0x30}}},
    {"japanese_win95a_question", 12, 1, 1, 2, false,
     {{"<1101%%>", "<1102%%>", 0x21}}},
    {"english_win95a_question", 1, 1, 1, 2, false,
     {{"<1%%>", "<2%%>", 0x21}}},
    {"russian_win95a_question", 15, 1, 1, 2, false,
     {{"<1401%%>", "<1402%%>", 0x21}}},
    {"english_older_question", 1, 0, 3, 2, false,
     {{"<3:5:5>", "<2%%>", 0x21}}},
    {"czech_older_question", 18, 0, 3, 2, false,
     {{"<1703:5:5>", "<1702%%>", 0x21}}},
    {"language_0_older_question", 0, 0, 3, 2, false,
     {{"<65439:5:5>", "<65438%%>", 0x21}}},
    // Messages other than 1 and 3 are shown as loaded; the caption is the
    // one asked for.
    {"other_message_as_loaded", 2, 1, 4, 12, false,
     {{"<104%%>", "<112>", 0x21}}},
    {"caption_as_asked", 1, 0, 1, 4, false,
     {{"<1%%>\n\n<11:Start.exe>", "<4%%>", 0x31}}},
    {"platform_notice_english", 1, 0, 4, 2, true,
     {{"<4%%>", "<2%%>", 0x20}}},
    {"platform_notice_czech", 18, 0, 4, 2, true,
     {{"<1704%%>", "<1702%%>", 0x20}}},
    {"platform_notice_language_0", 0, 0, 4, 2, true,
     {{"<65440%%>", "<65438%%>", 0x20}}},
    {"platform_notice_as_asked", 3, 0, 1, 11, true,
     {{"<201%%>", "<211:%s>", 0x20}}},
};

class PromptIdTable : public PromptIds, public ::testing::WithParamInterface<IdCase> {};

TEST_P(PromptIdTable, BoxesAreMadeOfExactlyTheseEntries)
{
    const IdCase &c = GetParam();
    LauncherSettings.wLanguage = c.wLanguage;
    LauncherSettings.bWin95A = c.bWin95A;
    // The same entries, composed the same way, on both roads: the ANSI
    // calls of Windows 95, 98 and Me, and the wide calls of Windows NT.
    for (int nFamily : {1, 0}) {
        SCOPED_TRACE(nFamily ? "ANSI calls" : "wide calls");
        LauncherSettings.nPlatformFamily = nFamily;
        fake::W().boxes.clear();
        if (c.bPlatformNotice)
            ShowPlatformNotice(fake::TestInstance(), c.messageNo, c.captionNo);
        else
            EXPECT_EQ(IDOK, AskInstallAcrobat(fake::TestInstance(), c.messageNo, c.captionNo));
        const auto &boxes = fake::W().boxes;
        ASSERT_EQ(c.boxes.size(), boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE("box " + std::to_string(i));
            EXPECT_EQ(c.boxes[i].sText, boxes[i].sText);
            EXPECT_EQ(c.boxes[i].sCaption, boxes[i].sCaption);
            EXPECT_EQ(c.boxes[i].uType, boxes[i].uType);
            EXPECT_EQ(nullptr, boxes[i].hOwner);
            EXPECT_EQ(nFamily == 0, boxes[i].bWide);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PromptIdTable, ::testing::ValuesIn(kIdCases),
                         [](const ::testing::TestParamInfo<IdCase> &i) { return std::string(i.param.szName); });

// Message 12 that loads empty adds nothing to the warning.
TEST_F(PromptIds, EmptyMessage12AddsNothing)
{
    fake::W().strings.erase(Id(16, 12));
    LauncherSettings.wLanguage = 16;
    AskInstallAcrobat(fake::TestInstance(), 1, 2);
    ASSERT_EQ(1u, fake::W().boxes.size());
    EXPECT_EQ("<1501%%>\n\n<1511:Start.exe>", fake::W().boxes[0].sText);
}

// ---------------------------------------------------------------------------
// Load limits: texts are cut at 255 bytes and captions at 79

std::string Pattern(char cFirst, size_t nLength)
{
    std::string s;
    for (size_t i = 0; i < nLength; ++i)
        s += (char)(cFirst + i % 26);
    return s;
}

class PromptLimits : public LauncherTest {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        LauncherSettings.dwRequiredVersion = kVersion5;
        LauncherSettings.nPlatformFamily = 1;
    }

    // Oversize entries for one language: every text 300 bytes, with its
    // placeholders at the front, and a caption of 100 bytes.
    void Oversize(WORD wLanguage)
    {
        LauncherSettings.wLanguage = wLanguage;
        auto &s = fake::W().strings;
        s[Id(wLanguage, 1)] = Pattern('a', 300);
        s[Id(wLanguage, 2)] = Pattern('A', 100);
        s[Id(wLanguage, 3)] = "%s%s" + Pattern('a', 296);
        s[Id(wLanguage, 4)] = Pattern('A', 300);
        s[Id(wLanguage, 11)] = "%s" + Pattern('A', 298);
        s[Id(wLanguage, 12)] = Pattern('a', 300);
    }
};

// Each box as the case expects it, its pieces spelled out: 'a' and 'A'
// runs are the loads cut at 255 bytes (captions at 79), with Start.exe
// and 5 where the placeholders were.
struct LimitCase {
    const char *szName;
    WORD wLanguage;
    int bWin95A;
    int messageNo;
    bool bPlatformNotice;
    std::vector<std::pair<std::string, UINT>> boxes;
};

TEST_F(PromptLimits, LongTextsAndCaptionsAreCut)
{
    const std::string sText1 = Pattern('a', 255);                       // message 1
    const std::string sRestart = "Start.exe" + Pattern('A', 253);         // message 11
    const LimitCase cases[] = {
        {"warning", 1, 0, 1, false, {{sText1 + "\n\n" + sRestart, 0x31}}},
        {"warning_with_12", 17, 0, 1, false, {{sText1 + "\n\n" + sRestart + Pattern('a', 255), 0x31}}},
        {"question", 1, 1, 1, false, {{sText1, 0x21}}},
        {"older_question", 2, 0, 3, false, {{"55" + Pattern('a', 251), 0x21}}},
        {"question_and_notice", 13, 0, 1, false, {{sText1, 0x21}, {sRestart, 0x30}}},
        {"platform_notice", 1, 0, 4, true, {{Pattern('A', 255), 0x20}}},
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.szName);
        fake::Reset();
        strcpy(LauncherSettings.szMenuExe, kMenuExe);
        Oversize(c.wLanguage);
        LauncherSettings.bWin95A = c.bWin95A;
        if (c.bPlatformNotice)
            ShowPlatformNotice(fake::TestInstance(), c.messageNo, 2);
        else
            AskInstallAcrobat(fake::TestInstance(), c.messageNo, 2);
        const auto &boxes = fake::W().boxes;
        ASSERT_EQ(c.boxes.size(), boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(c.boxes[i].first, boxes[i].sText);
            EXPECT_EQ(c.boxes[i].second, boxes[i].uType);
            EXPECT_EQ(Pattern('A', 79), boxes[i].sCaption);
        }
    }
}

// On a Japanese system a load cut short ends before a character of two
// bytes that would not fit whole: 254 bytes of a text, 78 of a caption.
TEST_F(PromptLimits, CutsKeepDoubleByteCharactersWhole)
{
    std::string sKanji;   // one kanji in code page 932
    ASSERT_TRUE(Utf8ToCodePage("注", 932, &sKanji));
    ASSERT_EQ(2u, sKanji.size());
    auto Kanji = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += sKanji;
        return s;
    };
    fake::W().uAnsiCodePage = 932;
    LauncherSettings.wLanguage = 12;
    strcpy(LauncherSettings.szMenuExe, kMenuExe);
    auto &s = fake::W().strings;
    s[Id(12, 1)] = Kanji(150);
    s[Id(12, 2)] = Kanji(50);
    s[Id(12, 11)] = "%s" + Kanji(150);

    EXPECT_EQ(IDOK, AskInstallAcrobat(fake::TestInstance(), 1, 2));
    const auto &boxes = fake::W().boxes;
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(Kanji(127), boxes[0].sText);
    EXPECT_EQ("Start.exe" + Kanji(126), boxes[1].sText);
    for (const auto &b : boxes)
        EXPECT_EQ(Kanji(39), b.sCaption);
}

// The longest warning there can be: 255 bytes of message 1, the blank line,
// 255 + 255 bytes of messages 11 and 12, and a 259-character CD menu
// program in place of the "%s". Address checking would catch any overrun.
TEST_F(PromptLimits, LongestWarningFitsItsBuffers)
{
    LauncherSettings.wLanguage = 15;
    auto &s = fake::W().strings;
    s[Id(15, 1)] = Pattern('a', 255);
    s[Id(15, 2)] = Pattern('A', 79);
    s[Id(15, 11)] = "%s" + Pattern('A', 253);
    s[Id(15, 12)] = Pattern('a', 255);
    std::string sMenu = Pattern('m', 259);
    strcpy(LauncherSettings.szMenuExe, sMenu.c_str());

    fake::W().boxAnswers = {IDCANCEL};
    EXPECT_EQ(IDCANCEL, AskInstallAcrobat(fake::TestInstance(), 1, 2));
    ASSERT_EQ(1u, fake::W().boxes.size());
    const std::string &sText = fake::W().boxes[0].sText;
    EXPECT_EQ(1024u, sText.size());
    EXPECT_EQ(s[Id(15, 1)] + "\n\n" + sMenu + Pattern('A', 253) + s[Id(15, 12)], sText);
}

// A 259-character CD menu program with the real catalogue, in the warning
// and in the restart notice.
TEST_F(Prompts, LongMenuProgramNameFitsTheBoxes)
{
    std::string sMenu = "D:\\" + std::string(252, 'M') + ".EXE";
    ASSERT_EQ(259u, sMenu.size());
    struct Case {
        WORD wLanguage;
        BoxKind last;
    };
    const Case cases[] = {{1, kWarning}, {2, kWarning}, {15, kWarning}, {17, kWarning}, {12, kNotice}, {13, kNotice}};
    for (const Case &c : cases) {
        SCOPED_TRACE("language " + std::to_string(c.wLanguage));
        fake::Reset();
        UseLanguage(c.wLanguage);
        strcpy(LauncherSettings.szMenuExe, sMenu.c_str());
        AskInstallAcrobat(fake::TestInstance(), 1, 2);
        ASSERT_FALSE(fake::W().boxes.empty());
        const std::string &sText = fake::W().boxes.back().sText;
        EXPECT_EQ(ExpectedText(c.last, sMenu), sText);
        EXPECT_EQ(1u, Count(sText, sMenu));
    }
}

// ---------------------------------------------------------------------------
// Windows NT: the boxes through the wide calls, whatever the system's ANSI
// code page. The stand-in holds the catalogue as stored (UTF-16); its
// LoadStringA would turn it into the system's code page.

// Caption (message 2) of every language, as it reads.
const char *const kCaptions[] = {
    "Note", "Hinweis:", "Remarque", "Opmerking", "Nota", "Nota", "Merk", "Anmärkning", "Bemærk",
    "Nota", "Huomaa", "注意", "注意", "주의", "Примечание", "Uwaga", "Jegyzet", "Poznámka",
};

const unsigned kSystemCodePages[] = {1252, 932, 1251};

class PromptsWide : public Prompts {
protected:
    // The catalogue as stored, on a Windows NT system of ANSI code page
    // nSystemCp.
    void UseSystem(WORD wLanguage, unsigned nSystemCp)
    {
        fake::W().strings.clear();
        fake::W().wideStrings.clear();
        m_utf8.clear();
        for (const CatalogueEntry &e : *s_entries) {
            fake::W().wideStrings[e.nId] = fake::Utf8ToUtf16(e.sUtf8);
            m_utf8[e.nId] = e.sUtf8;
        }
        fake::W().uAnsiCodePage = nSystemCp;
        LauncherSettings.wLanguage = wLanguage;
        LauncherSettings.nPlatformFamily = 0;
    }

    // The literal text (UTF-8) of a box kind in the current language.
    std::string Literal(BoxKind kind, const std::string &sMenu = kMenuExe) const
    {
        WORD w = LauncherSettings.wLanguage;
        if (kind == kQuestion1)
            return m_utf8.at(Id(w, 1));
        for (const LiteralTexts &t : kTexts) {
            if (t.wLanguage != w)
                continue;
            std::string s = kind == kWarning ? t.szWarning : kind == kQuestion3 ? t.szOlder : t.szNotice;
            size_t nMenu = s.find(kMenuExe);
            if (nMenu != std::string::npos)
                s.replace(nMenu, strlen(kMenuExe), sMenu);
            return s;
        }
        ADD_FAILURE() << "no text for language " << w;
        return "";
    }

    std::map<unsigned, std::string> m_utf8;
};

// Every language on every system code page: the same boxes, in the same
// order, with the language's own letters.
TEST_F(PromptsWide, EveryLanguageReadsRightOnAnyAnsiCodePage)
{
    for (unsigned nCp : kSystemCodePages) {
        for (WORD w = 1; w <= 18; ++w) {
            SCOPED_TRACE("language " + std::to_string(w) + ", ANSI code page " + std::to_string(nCp));
            bool bEastAsian = w == 12 || w == 13;
            struct Road {
                int messageNo;
                std::vector<BoxKind> kinds;
            };
            const Road roads[] = {
                {1, bEastAsian ? std::vector<BoxKind>{kQuestion1, kNotice} : std::vector<BoxKind>{kWarning}},
                {3, bEastAsian ? std::vector<BoxKind>{kQuestion3, kNotice} : std::vector<BoxKind>{kQuestion3}},
            };
            for (const Road &r : roads) {
                fake::Reset();
                UseSystem(w, nCp);
                fake::W().boxAnswers = {IDOK, IDCANCEL};
                EXPECT_EQ(IDOK, AskInstallAcrobat(fake::TestInstance(), r.messageNo, 2));
                const auto &boxes = fake::W().boxes;
                ASSERT_EQ(r.kinds.size(), boxes.size()) << "message " << r.messageNo;
                for (size_t i = 0; i < boxes.size(); ++i) {
                    SCOPED_TRACE("message " + std::to_string(r.messageNo) + ", box " + std::to_string(i));
                    ExpectOwnerless(boxes[i]);
                    EXPECT_TRUE(boxes[i].bWide);
                    EXPECT_EQ(Literal(r.kinds[i]), boxes[i].sText);
                    EXPECT_EQ(kCaptions[w - 1], boxes[i].sCaption);
                    EXPECT_EQ(ExpectedFlags(r.kinds[i]), boxes[i].uType);
                }
            }
            fake::Reset();
            UseSystem(w, nCp);
            ShowPlatformNotice(fake::TestInstance(), 4, 2);
            ASSERT_EQ(1u, fake::W().boxes.size());
            const fake::MessageBoxCall &b = fake::W().boxes[0];
            EXPECT_TRUE(b.bWide);
            EXPECT_EQ(w <= 10 ? m_utf8.at(Id(w, 4)) : "", b.sText);
            EXPECT_EQ(kCaptions[w - 1], b.sCaption);
            EXPECT_EQ(kPlatformFlags, b.uType);
        }
    }
}

// What the ANSI road shows on a Western system, and the wide road instead.
TEST_F(PromptsWide, RussianOnAWesternSystemIsQuestionMarksOnlyThroughTheAnsiCalls)
{
    UseSystem(15, 1252);
    LauncherSettings.nPlatformFamily = 1;
    fake::W().boxAnswers = {IDCANCEL};
    AskInstallAcrobat(fake::TestInstance(), 1, 2);
    ASSERT_EQ(1u, fake::W().boxes.size());
    EXPECT_FALSE(fake::W().boxes[0].bWide);
    EXPECT_EQ("??????????", fake::W().boxes[0].sCaption);

    fake::W().boxes.clear();
    LauncherSettings.nPlatformFamily = 0;
    AskInstallAcrobat(fake::TestInstance(), 1, 2);
    ASSERT_EQ(1u, fake::W().boxes.size());
    EXPECT_TRUE(fake::W().boxes[0].bWide);
    EXPECT_EQ("Примечание", fake::W().boxes[0].sCaption);
    EXPECT_EQ(Literal(kWarning), fake::W().boxes[0].sText);
}

// Where USER32 lacks a wide call, the boxes keep the ANSI calls.
TEST_F(PromptsWide, WithoutTheWideCallsTheAnsiCallsServe)
{
    UseSystem(1, 1252);
    fake::W().bUser32HasWide = false;
    AskInstallAcrobat(fake::TestInstance(), 3, 2);
    ShowPlatformNotice(fake::TestInstance(), 4, 2);
    ASSERT_EQ(2u, fake::W().boxes.size());
    for (const auto &b : fake::W().boxes) {
        EXPECT_FALSE(b.bWide);
        EXPECT_EQ("Note", b.sCaption);
    }
    EXPECT_EQ("If possible, install Acrobat5. Do you want to install Adobe Acrobat Reader 5?",
              fake::W().boxes[0].sText);
}

// The CD menu program's name is ANSI text of the settings file: it reads
// in the system's ANSI code page, whatever the language.
TEST_F(PromptsWide, MenuProgramNameReadsInTheSystemCodePage)
{
    struct Case {
        WORD wLanguage;
        unsigned nSystemCp;
        const char *szMenuUtf8;
    } cases[] = {
        {1, 1251, "Меню.exe"},
        {12, 932, "メニュー.exe"},
        {15, 1252, "Menü.exe"},
        {2, 932, "ｽﾀｰﾄ.exe"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szMenuUtf8);
        fake::Reset();
        UseSystem(c.wLanguage, c.nSystemCp);
        std::string sAnsi;
        ASSERT_TRUE(Utf8ToCodePage(c.szMenuUtf8, c.nSystemCp, &sAnsi));
        strcpy(LauncherSettings.szMenuExe, sAnsi.c_str());
        fake::W().boxAnswers = {IDOK};
        AskInstallAcrobat(fake::TestInstance(), 1, 2);
        ASSERT_FALSE(fake::W().boxes.empty());
        EXPECT_EQ(Literal(c.wLanguage == 12 ? kNotice : kWarning, c.szMenuUtf8), fake::W().boxes.back().sText);
    }
}

// The load limits keep their meaning: a text is cut, by whole characters,
// where the ANSI calls cut it on a system of the language's own code page
// (255 bytes of a text, 79 of a caption), whatever the system's code page.
TEST_F(PromptsWide, LoadsAreCutWhereTheLanguagesOwnCodePageCutsThem)
{
    auto Repeat = [](const std::string &s, size_t n) {
        std::string r;
        for (size_t i = 0; i < n; ++i)
            r += s;
        return r;
    };
    struct Case {
        WORD wLanguage;
        const char *szChar;   // one character, UTF-8
        size_t nText;         // characters of a text that fit
        size_t nCaption;      // of a caption
    } cases[] = {
        {12, "注", 127, 39},   // two bytes in code page 932
        {12, "ｾ", 255, 79},    // one byte there
        {13, "注", 127, 39},
        {14, "주", 127, 39},
        {15, "Ж", 255, 79},
        {16, "ł", 255, 79},
        {1, "é", 255, 79},
    };
    for (unsigned nCp : kSystemCodePages) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.szChar) + " in language " + std::to_string(c.wLanguage) +
                         ", ANSI code page " + std::to_string(nCp));
            fake::Reset();
            UseSystem(c.wLanguage, nCp);
            strcpy(LauncherSettings.szMenuExe, kMenuExe);
            auto &ws = fake::W().wideStrings;
            ws[Id(c.wLanguage, 1)] = fake::Utf8ToUtf16(Repeat(c.szChar, 300));
            ws[Id(c.wLanguage, 2)] = fake::Utf8ToUtf16(Repeat(c.szChar, 100));
            ws[Id(c.wLanguage, 11)] = fake::Utf8ToUtf16("%s" + Repeat(c.szChar, 300));
            ws[Id(c.wLanguage, 12)] = fake::Utf8ToUtf16(Repeat(c.szChar, 300));
            LauncherSettings.bWin95A = 1;   // the question alone
            AskInstallAcrobat(fake::TestInstance(), 1, 2);
            ShowPlatformNotice(fake::TestInstance(), 11, 12);
            const auto &b = fake::W().boxes;
            ASSERT_EQ(2u, b.size());
            EXPECT_EQ(Repeat(c.szChar, c.nText), b[0].sText);
            EXPECT_EQ(Repeat(c.szChar, c.nCaption), b[0].sCaption);
            // "%s" is one byte a character: two fewer of the others.
            EXPECT_EQ("%s" + Repeat(c.szChar, c.nText == 255 ? 253 : 126), b[1].sText);
            EXPECT_EQ(Repeat(c.szChar, c.nCaption), b[1].sCaption);   // message 12 as a caption
        }
    }
}

// The longest warning of all fits the wide buffers whole, as it fits the
// ANSI ones: 255 + 2 + 255 + 255 characters with a 259-character program
// name in place of the "%s".
TEST_F(PromptsWide, LongestWarningFitsItsWideBuffers)
{
    UseSystem(15, 1252);
    auto &ws = fake::W().wideStrings;
    std::string sA(255, 'a'), sB = "%s" + std::string(253, 'b'), sC(255, 'c');
    ws[Id(15, 1)] = fake::Utf8ToUtf16(sA);
    ws[Id(15, 11)] = fake::Utf8ToUtf16(sB);
    ws[Id(15, 12)] = fake::Utf8ToUtf16(sC);
    std::string sMenu(259, 'm');
    strcpy(LauncherSettings.szMenuExe, sMenu.c_str());
    AskInstallAcrobat(fake::TestInstance(), 1, 2);
    ASSERT_EQ(1u, fake::W().boxes.size());
    EXPECT_EQ(1024u, fake::W().boxes[0].wsText.size());
    EXPECT_EQ(sA + "\n\n" + sMenu + std::string(253, 'b') + sC, fake::W().boxes[0].sText);
}

}  // namespace
