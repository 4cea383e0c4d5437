return { { id = "a", label = "A", kind = "Stepper", values = {} }, "x" }
