/*
 * Gives listeners that show no totals an empty default to inherit.
 */
#include "recordlistlistener.h"

void RecordListListener::totalsUpdated(const Totals &) { }
