// Replaced by the loopback business server.
