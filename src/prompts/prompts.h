// The localised message boxes, with texts from the string-table catalogue.
#ifndef PROMPTS_PROMPTS_H
#define PROMPTS_PROMPTS_H

#include <windows.h>

// Catalogue message numbers.
#define MSG_NO_READER       1
#define MSG_CAPTION         2
#define MSG_OLD_READER      3
#define MSG_PLATFORM        4
#define MSG_RESTART         11
#define MSG_RESTART_MORE    12

void LoadVisualStyle(void);
int AskInstallAcrobat(HINSTANCE hInst, int messageNo, int captionNo);
void ShowPlatformNotice(HINSTANCE hInst, int messageNo, int captionNo);
// Brings a box of this catalogue's caption captionNo, another launcher's,
// to the front (where the system lets a program do so).
void BringPromptToFront(HINSTANCE hInst, int captionNo);

#endif
