#pragma once

#include "core/SqlCondition.h"

#include <QString>

// What the filter dialog hands its caller once it has closed.
struct FilterResult
{
    // The condition OK built; empty when the dialog was cancelled (the caller
    // keeps what it had).
    SqlCondition condition;
    // The statement page's dates as OK read them ("" for a box left empty).
    QString dateFrom, dateTo;
    // True once OK has built the condition.
    bool accepted = false;
};
