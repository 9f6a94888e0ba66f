// On Windows the C runtime's start-up code calls WinMain; nothing to add.
