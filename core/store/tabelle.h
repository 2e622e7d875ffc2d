#pragma once

#include "core/db/dataset.h"

// The rows of a list as the store hands them upwards (columns, rows, a
// current row). For now the database layer's result set itself.
using Tabelle = DataSet;
