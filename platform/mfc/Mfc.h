// Everything of our stand-in for the class library: strings, lists, arrays, files and archives.
#pragma once

#include "mfc/MfcArchive.h"
#include "mfc/MfcArray.h"
#include "mfc/MfcException.h"
#include "mfc/MfcFile.h"
#include "mfc/MfcFileFind.h"
#include "mfc/MfcList.h"
#include "mfc/MfcMemFile.h"
#include "mfc/MfcString.h"
