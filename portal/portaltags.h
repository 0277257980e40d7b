#pragma once

// Method tags of portal classes, read back at run time through
// QMetaMethod::tag().
//
// ASYNC   on a proxy slot: the proxy does not wait for the far slot's end.
// CACHED  on a proxy slot: the proxy keeps the first valid answer.
// NO_RPC  on a service signal: the emission is not forwarded to the proxy.
// INVALIDATE on a slot: the call clears the proxy's cached answers.
//
// To the compiler they are empty; only moc sees them.

#ifndef Q_MOC_RUN
#ifndef ASYNC
#define ASYNC
#endif
#ifndef CACHED
#define CACHED
#endif
#ifndef NO_RPC
#define NO_RPC
#endif
#ifndef INVALIDATE
#define INVALIDATE
#endif
#endif
