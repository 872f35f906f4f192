#pragma once
// The workstation a server session works for. The module declares it once per session, at
// log-in (and on every new session after a lost one): the server lets only the session that
// declared a station change that station's scale settings (the serial port found by
// detection), and holds a station for one live session at a time.
class SharedConnection;

// Declares NomeEstacao() on the connection's session. True when the session now holds the
// station; false when the server keeps no scale of that name for the login's companies, or
// refuses (another live session holds it): that is logged and the log-in goes on, only the
// storing of a detected port is then refused.
bool DeclararEstacao(SharedConnection& connection) noexcept;
