// Message boxes: recorded and answered from the test's answers.
#include "fake_internal.h"

using namespace fake;

// Records a box and answers it: the test's next answer, else OK.
static int ShowBox(MessageBoxCall c)
{
    W().boxes.push_back(std::move(c));   // (its texts moved, not copied)
    if (W().onBox)
        W().onBox(W().boxes.back());
    int n = IDOK;
    if (!W().boxAnswers.empty()) {
        n = W().boxAnswers.front();
        W().boxAnswers.pop_front();
    }
    return n;
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    return ShowBox({hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "", lpCaption == nullptr, uType, false, u"", u""});
}

int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    MessageBoxCall c{hWnd, "", "", lpCaption == nullptr, uType, true, u"", u""};
    c.wsText = lpText ? lpText : u"";
    c.wsCaption = lpCaption ? lpCaption : u"";
    c.sText = Utf16ToUtf8(c.wsText);
    c.sCaption = Utf16ToUtf8(c.wsCaption);
    return ShowBox(std::move(c));
}
