#pragma once
// The Reports menu and its neighbours: the statistics of both folders, where-used of the tree's
// selected item, the rebuild of the cache files and the check of the files' attributes. Every
// report is written into the pane.

namespace quenby {

class TextPane;
class TreeNode;

// Clears the pane and writes the counts of the MSTS folder, the storage folder and both together,
// each right-aligned in 11 characters with grouped digits, in a fixed-pitch font so that they
// line up. A folder that does not exist counts 0.
void ReportStatistics(TextPane* pane);

// Shows the node's Information view, then appends where its item is used. Nothing without a node.
void ReportWhereUsedOfNode(const TreeNode* node, TextPane* pane);

// Reads every stock item, consist and path of both folders again into the caches and the cache
// lists (no new lot numbers are given meanwhile), then confirms when "Confirm Completion" is set.
void RebuildCacheFiles();

// Lists the read-only or hidden entries of the MSTS folder (and, when it has none, of the storage
// folder) as error entries and closes with the warning of what they would do. True when none.
bool CheckAttributesOfFolders(TextPane* pane);

} // namespace quenby
