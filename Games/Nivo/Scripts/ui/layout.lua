-- Spacing of the HUD and of the labels over the camp.
return {
  hud = { edge = 12, row_gap = 10, stack_gap = 8, chip_gap = 6, toast_gap = 8, banner_gap = 12,
          banner_y = 0.38, banner_max = 0.62 },
  labels = { margin = 4, fade = 12, overlap = 10, gauge_push = 60, nudge = 24, name_near = 180,
             name_fade = 120, edge_hearth_out = 10, edge_each = 2 },
}
