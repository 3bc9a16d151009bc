#pragma once
// The trace's collected lines go out whenever the program goes to wait for the user, so
// that what a calculation traced stands on standard output by the time its result is on
// screen. Called once, after the application object exists; a second call adds nothing.

namespace orv {

void flushTraceWhenWaiting();

}  // namespace orv
