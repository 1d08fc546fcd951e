// The class layer of the project: application object, windows with message
// maps, dialogs, controls, GDI wrappers, strings, collections, time and
// synchronisation. Include this one header (or one of the afx*.h names that
// forward to it).
#pragma once

#include "AfxDefs.h"
#include "AfxString.h"
#include "AfxCollections.h"
#include "AfxTime.h"
#include "AfxSync.h"
#include "AfxTypes.h"
#include "AfxMsgMap.h"
#include "AfxWnd.h"
#include "AfxGdi.h"
#include "AfxMenu.h"
#include "AfxControls.h"
#include "AfxApp.h"
#include "AfxDialog.h"
#include "AfxCommonDialogs.h"
