// The set-up tables as the build's run of generate_tables wrote them.
#pragma once

#include "fast/tables.h"

namespace fast {

extern const SetUpTables generated_set_up_tables;

}  // namespace fast
