// The source the test programs' precompiled GoogleTest headers are built with.
