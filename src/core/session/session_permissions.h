#pragma once

#include <qcoro/qcorotask.h>

// Completes when the signed-in user's permissions have been loaded once for this sign-in, or at
// once when nothing needs loading (an administrator, or a list already loaded). However many
// pages wait, a sign-in sends one permission request; a new sign-in (a new login model object,
// even of the same user) loads again.
QCoro::Task<void> ensureSessionPermissions();
