/*
 * Cuts an outgoing quantity to the stock available: 5 asked gives 3 of 3, 0 of -4; -2 asked of -5
 * stays -2.
 */
#include "items/LineStockCut.h"

#include "items/SaveStockCheck.h"

#include <algorithm>

namespace LineStockCut {

bool active()
{
    return SaveStockCheck::negativeStockRefused();
}

double kept(double asked, double available, bool cut)
{
    if (!cut || asked <= available)
        return asked;
    return std::max(available, std::min(asked, 0.0));
}

double kept(double asked, double available)
{
    return kept(asked, available, active());
}

}
