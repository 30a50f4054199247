// Standard input, output and error that the process was started without (`quadrel-rx - <&-`).
// Left closed, the first descriptor the process opens would take their number: the stop
// pipe would become standard input and a read of it would wait forever.
#pragma once

// Call first in main. Each closed one gets a descriptor of /dev/null opened the wrong way
// round, so that using it still fails as a closed one does (EBADF).
void HoldClosedStandardStreams();

// Standard input was closed at the start.
bool StandardInputClosed();
