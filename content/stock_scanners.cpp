#include "content/stock_scanners.h"

namespace quenby {
} // namespace quenby
