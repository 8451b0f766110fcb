#pragma once
// Fills the links of the shell with the operations of the folders that provide them.

namespace quenby {

void ConnectShellLinks();

} // namespace quenby
