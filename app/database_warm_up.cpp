// The warm-up of the movie database's first-read columns.
#include "app/database_warm_up.h"

#include "app/schema.h"

#include <mutex>
#include <system_error>
#include <thread>

namespace {

std::mutex WarmUpLock;
std::thread WarmUp; // started by BeginDatabaseWarmUp, joined by FinishDatabaseWarmUp

// Reading one row of a string column decodes the whole column.
void Touch(const c4_View& table, const c4_StringProp& column)
{
    if (table.GetSize() > 0)
        static_cast<void>(static_cast<const char*>(column(table[0])));
}

} // namespace

void BeginDatabaseWarmUp()
{
    std::lock_guard<std::mutex> guard(WarmUpLock);
    if (WarmUp.joinable())
        return;
    const c4_View movies = MovieTable, persons = PersonTable;
    try {
        WarmUp = std::thread([movies, persons] {
            // In the order the first window reads them: the list, the movie
            // page, the person page.
            for (const c4_StringProp* column : {&col::Title, &col::SecondTitle, &col::VideoMediaCounts,
                                                &col::PackMediaCounts, &col::Countries, &col::Description,
                                                &col::Awards})
                Touch(movies, *column);
            Touch(persons, col::Text);
        });
    } catch (const std::system_error&) {
        // No thread: the GUI thread decodes the columns as it reads them.
    }
}

void FinishDatabaseWarmUp()
{
    std::lock_guard<std::mutex> guard(WarmUpLock);
    if (WarmUp.joinable())
        WarmUp.join();
}
