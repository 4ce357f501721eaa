#pragma once
// The whole Windows framework layer in one include.

#include <windows.h>
#include <commctrl.h>
#include "framework/core/types.h"
#include "framework/core/cstring.h"
#include "framework/win/gdi.h"
#include "framework/win/msgmap.h"
#include "framework/win/wnd.h"
#include "framework/win/windowdc.h"
#include "framework/win/dialog.h"
#include "framework/win/app.h"
#include "framework/win/controls.h"
#include "framework/win/filedialog.h"
#include "framework/win/msgbox.h"
#include "framework/win/handles.h"
