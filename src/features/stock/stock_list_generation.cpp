/*
 * Numbers the first-page loads so late answers can be told apart: a page 1 request raises the
 * counter, later pages share it.
 */
#include "features/stock/stock_list_generation.h"

int StockOtherGen::begin(int page)
{
    if (page == 1)
        ++generation_;
    return generation_;
}

void StockOtherGen::accept(int page, int token)
{
    if (page == 1) {
        if (token < acceptedFirst_)
            throw StockOtherStale();
        acceptedFirst_ = token;
        return;
    }
    if (token != generation_)
        throw StockOtherStale();
}
