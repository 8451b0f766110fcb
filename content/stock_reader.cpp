#include "content/stock_reader.h"

namespace quenby {
} // namespace quenby
