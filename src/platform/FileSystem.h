#pragma once

// The file-system half of the operating-system layer, one header per idea; this one brings them all in
// for callers that use several. Every path is a byte string in the code page; it is converted to the
// UTF-8 names on disk in this layer and nowhere else. No function shows a message.

#include "CopyFile.h"
#include "DosDateTime.h"
#include "FileAttributes.h"
#include "FileMask.h"
#include "FolderListing.h"
#include "FolderPaths.h"
#include "InterruptedRewrites.h"
#include "ReadWholeFile.h"
#include "SafeRewrite.h"
