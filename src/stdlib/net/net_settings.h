// Build settings of the network library; a build may set each with a
// compiler definition (for example -DPM_ONLINE_HOST='"host.example"').
#pragma once

// The web host IsOnline tries to reach, and its port.
#ifndef PM_ONLINE_HOST
#define PM_ONLINE_HOST "www.example.com"
#endif
#ifndef PM_ONLINE_PORT
#define PM_ONLINE_PORT 80
#endif

// The password of anonymous FTP logins when the URL names none.
#ifndef PM_FTP_ANONYMOUS_PASSWORD
#define PM_FTP_ANONYMOUS_PASSWORD "anonymous@"
#endif
