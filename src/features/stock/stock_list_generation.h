#pragma once

// The request generation of a paged stock list: answers that arrive after a newer request was
// made are refused with StockOtherStale, which the list's error handler drops silently.

#include <exception>

class StockOtherStale : public std::exception
{
public:
    const char* what() const noexcept override { return "stale"; }
};

class StockOtherGen
{
public:
    // The token of a request for a page: a first page starts a new generation.
    int begin(int page);
    // Throws StockOtherStale unless the answer of that request is still wanted: a first page
    // unless a newer first page was already taken, a later page only within its generation.
    void accept(int page, int token);

    int generation() const { return generation_; }
    int acceptedFirst() const { return acceptedFirst_; }

private:
    int generation_ = 0;
    int acceptedFirst_ = 0;
};
