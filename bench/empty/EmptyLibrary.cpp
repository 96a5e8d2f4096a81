// Deliberately empty: a shared library built like the module but holding
// nothing, whose load is the baseline of the module's.
