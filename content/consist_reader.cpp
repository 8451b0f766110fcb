#include "content/consist_reader.h"

namespace quenby {
} // namespace quenby
