// Standard output and error may be pipes whose reader has gone ("| head", "2>&1 | true"): a write
// to one must fail as a write, not end the process before it has shut down and closed its log.
#pragma once

// Not the platform's: from the first call on, SIGPIPE at its default action runs a handler that
// does nothing, so such a write returns its error and the program plays on. A program that set
// its own disposition keeps it; programs this one starts get the default again.
void PlatformKeepClosedPipesHarmless();
