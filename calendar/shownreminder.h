#pragma once

#include "store/planitem.h"
#include "store/planseries.h"

#include <optional>

// A reminder as the calendar shows it on a day: the reminder itself and, for a repeating one,
// the occurrence shown there.
struct ShownReminder
{
    // The reminder as the list holds it (its TPlan row, a repeating one's first occurrence):
    // what a click on it opens in the editor.
    PlanItem plan;
    // For a repeating reminder the occurrence shown, with its own times; nothing for a one-off.
    std::optional<Occurrence> occurrence;

    bool Repeats() const { return occurrence.has_value(); }
    // The times of what is shown: the occurrence's, or the one-off's own.
    TimeValue Begin() const { return occurrence ? occurrence->begin : plan.BeginDate; }
    TimeValue End() const { return occurrence ? occurrence->end : plan.EndDate; }

    friend bool operator==(const ShownReminder &, const ShownReminder &) = default;
};
