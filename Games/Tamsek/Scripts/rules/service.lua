-- Serving rules: what a walk-out costs and how long guests linger at the patio tables.
-- Orders and payouts use the built-in rules.
return {
  on_walkout = function(ctx, walkout)
    return { hearts = -1 }
  end,
  settings = {
    table_eating = 12,
    extra_eating = 5,
    table_departure = 3.2,
    extra_patience = 35,
    table_clear = 1.2,
    table_caddy = 1.2,
  },
}
