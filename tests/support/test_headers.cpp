// The headers the tests share, compiled once for them all: a library with nothing else in it.
