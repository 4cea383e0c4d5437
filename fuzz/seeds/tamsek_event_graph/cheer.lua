-- The street cheers a goal, then a neighbour drops by. Off by default: a graph in this folder
-- runs in every shift once enabled.
return {
  kind = "event_graph",
  name = "Street cheer",
  enabled = false,
  first = 120,
  interval = 240,
  chance = 0.5,
  entry = "start",
  nodes = {
    { id = "start", op = "action", action = "goal", number = 15, next = "wait", x = 30, y = 70 },
    { id = "wait", op = "wait", number = 16, next = "guest", x = 260, y = 70 },
    { id = "guest", op = "action", action = "admit", value = "regular", number = 1, next = "done", x = 490, y = 70 },
    { id = "done", op = "end", x = 720, y = 70 },
  },
}
