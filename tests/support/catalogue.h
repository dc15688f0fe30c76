// Host-side access to the message catalogue source (res/catalogue.rc): its
// entries as UTF-8, and the bytes that LoadStringA would hand out on a
// system of a given ANSI code page.
#ifndef TESTS_SUPPORT_CATALOGUE_H
#define TESTS_SUPPORT_CATALOGUE_H

#include <map>
#include <string>
#include <vector>

// Where the catalogue source lies; the build passes the absolute path.
#ifndef CATALOGUE_RC_PATH
#define CATALOGUE_RC_PATH "res/catalogue.rc"
#endif

struct CatalogueEntry {
    unsigned nLangId;   // Windows language ID of the enclosing LANGUAGE line
    unsigned nId;       // string ID
    std::string sUtf8;  // text with its escapes resolved
};

// Reads the string tables of an .rc file written as UTF-8: LANGUAGE lines,
// STRINGTABLE with BEGIN/END (or braces) and lines of the form
//     ID, "text"
// with the escapes \n, \t, \\, \" and a doubled quote. Comments (// and
// /* */) and preprocessor lines are skipped. Entries come out in file order.
// Returns false with a message naming the line when anything else is met.
bool ReadCatalogue(const std::string& sRcPath, std::vector<CatalogueEntry>* pOut,
                   std::string* pErr);

// ANSI code page of a language number 1..18; 0 for any other number.
unsigned CodePageOfLanguage(unsigned nLanguage);

// Converts UTF-8 text to the code page nCodePage (1250, 1251, 1252, 932, 936,
// 949). Fails when the text is not valid UTF-8, the code page is unknown, or
// a character has no representation there.
bool Utf8ToCodePage(const std::string& sUtf8, unsigned nCodePage, std::string* pOut);

// Every entry converted to nCodePage, by string ID. A character the code page
// lacks becomes '?', as the UTF-16 to ANSI conversion of LoadStringA does.
std::map<unsigned, std::string> CatalogueForCodePage(
    const std::vector<CatalogueEntry>& entries, unsigned nCodePage);

#endif
