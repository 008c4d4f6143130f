#pragma once

// The serial of report lists paged by hand: answers of an older first-page generation are
// refused with ReportsAStale, which the list's error handler drops without a message.

#include <exception>

class ReportsAStale : public std::exception
{
public:
    const char* what() const noexcept override { return "ReportsAStale"; }
};

class ReportsASerial
{
public:
    // Page 1 starts a new generation; other pages keep the current one.
    int begin(int page)
    {
        if (page == 1)
            ++current;
        return current;
    }
    // Throws ReportsAStale when a newer first page was asked for since the token was taken.
    void check(int token) const
    {
        if (token != current)
            throw ReportsAStale();
    }
    int current = 0;
};

// The error handler of such lists: stale answers silently, server failures with their message,
// anything else with its text.
void reportsAListError(std::exception_ptr error);
