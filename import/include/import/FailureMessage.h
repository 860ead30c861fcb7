#pragma once

#include <QDate>
#include <QString>

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>

namespace receipts {

// What the accountant was doing when a call failed; it decides what the message says was kept.
enum class Action {
    Listing,            // the receipt log listed ("Cauta", a refresh)
    ListingAfterChange, // the log listed again after an intake or a generation that went through
    Intake,             // a workbook taken in
    DryRun,             // a workbook checked, nothing kept
    Generation,         // a receipt document made
    GridEdit,           // a log row changed or deleted in the grid
};

// Thrown, with the database's error nested in it, when the connection failed while a change was
// being committed: whether the server kept it cannot be known.
class OutcomeUnknown : public std::runtime_error {
public:
    OutcomeUnknown()
        : std::runtime_error("the outcome of the commit is not known") {}
};

// A failure in the accountant's words: one sentence of what happened and what was kept, and the
// technical text behind it (empty when the message says it all).
struct Worded {
    QString message;
    QString details;
};

// The words for a failure of `action`: a call the server did not answer in time, a connection
// that was lost or never made, or a wait for another user's lock, saying what is known of what
// was kept; any other failure as its innermost message.
Worded worded(const std::exception& error, Action action);
inline QString failureMessage(const std::exception& error, Action action) {
    return worded(error, action).message;
}

// The words for a walk over many receipts that stopped at `receipt` (as receiptInList names it)
// after `made` documents were made.
Worded walkFailure(const std::exception& error, std::size_t made, const QString& receipt);

// Runs `work`; what it throws comes out as a core::AppError carrying the words for `action`.
void inAccountantWords(Action action, const std::function<void()>& work);

} // namespace receipts
