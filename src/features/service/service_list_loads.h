#pragma once

// How the service pages' paged lists drop an overtaken load: each first-page load starts a new
// generation, and the answer of an older one is thrown away as a StaleListAnswer, which the list's
// failure report passes over in silence.

#include "core/net/api_exception.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_controller.h"

#include <exception>

struct StaleListAnswer
{};

// The generation a load of `page` belongs to: page 1 starts a new one.
inline int startListLoad(int& generation, int page)
{
    if (page == 1)
        ++generation;
    return generation;
}

// How a failed load is said: as a message, or in the loading toast.
enum class ListFailureShown { message, loading };

inline void reportListFailure(std::exception_ptr error, ListFailureShown shown)
{
    const auto say = [shown](const QString& text) {
        if (shown == ListFailureShown::message)
            Hud::message(text);
        else
            Hud::loading(text);
    };
    try {
        std::rethrow_exception(error);
    } catch (const StaleListAnswer&) {
    } catch (const ApiException& e) {
        say(e.message());
    } catch (...) {
        say(PagedListNotifier::errorText(std::current_exception()));
    }
}
