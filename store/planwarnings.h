#pragma once

#include "store/planitem.h"

#include <vector>

class Database;

// The advance warnings of a loaded list, from TWarning beside TPlan (store/planstore.h): the
// minutes of each reminder of plans, parallel to it (0 for one without a row, or with Minutes
// 0 or less, or a text that is no number, as another program may have written it); empty when
// no reminder of plans has one. A row whose TPlan row is not in plans makes nothing. Throws
// DatabaseError when the query fails.
std::vector<int> LoadWarnings(Database &db, const std::vector<PlanItem> &plans);
