#pragma once
// The parse of one path file into its record, apart from the path cache: it reads the lines and
// touches nothing else.

#include "content/path_reader.h"

namespace quenby {

class MstsTextReader;

// Fills Name, PathStart, PathEnd and the bits of PType from the open file; reading stops once the
// three texts are found. PType starts from what the caller put there (PTYPE_DRIVEABLE), the texts
// from empty; FileName must be set, since a path named otherwise in the file is marked.
void ParsePathFile(MstsTextReader& reader, PathInfo& info);

} // namespace quenby
