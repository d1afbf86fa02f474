#pragma once

#include "repeat/workdaycalendar.h"
#include "store/planitem.h"
#include "store/plansnapshot.h"

#include <functional>
#include <memory>
#include <vector>

class Database;

// The repeating reminders of a loaded list, from the tables beside TPlan (store/planstore.h).
//
// Each reminder of plans with a row in TRepeat gets its series (MakeRepeatingPlan), its Workdays
// rules answered by the calendar workdays gives (null: Monday to Friday), which is asked only
// when a Workdays rule is met, once a load. A rule that cannot be used leaves the reminder a
// one-off (its series null) and names it in unreadableRules, as LoadPlans names an unreadable
// row:
//   提醒记录 8（周会）的重复规则“FREQ=FOO”：重复规则无法读取：不认识“FOO”。
// that is, a text ReadStored refuses, or a rule that cannot repeat this first occurrence
// (RuleProblem; but a General rule is not walked for an occurrence after the first, which a
// stored one has: should it have none, its series is the first occurrence alone). A rule row
// whose TPlan row is not in plans (gone, or left out as unreadable, which is told already)
// makes nothing. The stopped occurrences are those of TPlan rows there are; a row whose date is
// not a 'yyyy-MM-dd' day is left out.
//
// The rule rows are read grouped by their stored form and each form is read once (ParsedRule),
// so that a load of many reminders of few rules costs little more than their rows. Throws
// DatabaseError when a query fails.
PlanRepeats LoadRepeats(Database &db, const std::vector<PlanItem> &plans,
                        const std::function<std::shared_ptr<const WorkdayCalendar>()> &workdays);

// Whether any reminder of the store repeats every workday (a row of TRepeat with a workday
// interval), so that its workday calendar is needed at the first load. Throws DatabaseError.
bool HasWorkdayRules(Database &db);
