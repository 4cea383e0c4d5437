return { { kind = 0, i = 0 }, { kind = 7, i = 0, heading = "Settings" }, { kind = 1, i = 5 } }
