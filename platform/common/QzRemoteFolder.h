// Remote folders below an upload's base folder, as the uploaders of the
// designer and of the deployment tool put files on a server.
#pragma once
#include <mfclayer.h>

// Whether a folder named below a base could lead out of it: a part that a
// server takes for the folder above ("..", and on Windows servers "..." or
// ".. " as well), a drive or stream name (any ":"), a server name ("//host",
// "\\host") or a line break (which would end the command that names it).
BOOL QzRemoteFolderLeaves(CString folder);

// The remote folder of a file below base (a profile's "SetDirectory"): a
// folder that names a file is cut at its last "/", an empty one is the
// base, one outside the base is put below it; always with a trailing "/".
// FALSE (remote empty) for a folder that would lead out of the base
// (QzRemoteFolderLeaves).
BOOL QzRemoteFolder(const CString& base, CString folder, CString& remote);
