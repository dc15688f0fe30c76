/* A system library of any name as an attacker would plant it beside
 * SETUP.EXE: one of those that the common controls, the visual style, the
 * shell and the version calls load by their bare names (UXTHEME, USERENV,
 * SETUPAPI, APPHELP, PROPSYS, DWMAPI, CRYPTBASE, OLEACC, CLBCATQ). Built
 * once per name, with MARKER_FILE set to "<NAME>.LOG"; it records its loads
 * there (marker.h). Its code running at all is the fault: it exports
 * nothing, so whatever called into it would fail, as a real attack's
 * library would take over instead. */
#ifndef MARKER_FILE
#error MARKER_FILE must name the marker file, e.g. -DMARKER_FILE='"UXTHEME.LOG"'
#endif
#include "marker.h"
