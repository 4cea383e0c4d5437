return { title = "Harbour Week", routes = { "levels.harbour", "levels.market" } }
