// The item table lives in the record layer (record/item_table.h), where the
// command-line tools read it too; the editor's code names it here.
#pragma once

#include "record/item_table.h"
