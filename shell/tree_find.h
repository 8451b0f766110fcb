#pragma once
// Find and Find Next over the Classic page's tree: every list is read and the whole tree opened
// for the search, then closed again with the match (or the start node) selected and shown.

#include "tools/find_text.h"

namespace quenby {

class ClassicTree;
struct ContentScope;

// The search from the selected node (the first node when none is), the selected node first from
// SearchPosition. True when a caption matched; either way the tree ends collapsed with the node at
// NodeIndex selected and its parents open.
bool FindTextInClassicTree(
    SearchTextSet& state, ClassicTree& tree, ContentScope& scope, const void* control);

} // namespace quenby
