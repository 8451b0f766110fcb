#pragma once
// The parse of one engine or wagon file into its record, apart from the stock cache: it reads the
// lines and touches nothing else.

#include "content/stock_reader.h"

#include <string>

namespace quenby {

class MstsTextReader;

// Fills PType, Name, Description, EngineName, WagonShape, FreightAnim and Size from the open
// file, as far as the file holds them; the other fields and what the file does not name are left
// as they were. baseName is the file name of the stock id without folder and extension.
void ParseStockFile(MstsTextReader& reader, const std::string& baseName, StockInfo& info);

} // namespace quenby
