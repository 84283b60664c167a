// Carries the precompiled header of a test folder.
