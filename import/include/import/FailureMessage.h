#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace receipts {

// What the accountant was doing when a call failed; it decides what the message says was kept.
enum class Action {
    Listing,    // the receipt log listed ("Cauta", a refresh)
    Intake,     // a workbook taken in
    DryRun,     // a workbook checked, nothing kept
    Generation, // receipt documents made
    GridEdit,   // a log row changed or deleted in the grid
};

// The message for a failure of `action`: a call the server did not answer in time, or one that
// waited too long for another user's lock, in the words of the receipts and saying what is known
// of what was kept; any other failure as its innermost message.
QString failureMessage(const std::exception& error, Action action);

// Runs `work`; what it throws comes out as a core::AppError carrying failureMessage.
void inAccountantWords(Action action, const std::function<void()>& work);

} // namespace receipts
