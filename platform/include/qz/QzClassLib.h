// QzClassLib320U: named strings, the XML document model with its parser and
// writer, and file access. Include this header, or one of the narrow headers
// it gathers.
#pragma once

#include <qz/QzBaseLib.h>
#include <qz/QzClassExport.h>
#include <qz/QzXml.h>
#include <qz/QzFile.h>
#include <qz/QzVariant.h>
#include <qz/QzResult.h>
#include <qz/QzDataset.h>
#include <qz/QzNet.h>
