-- Shared helpers of the UI scripts (the UI kit fills this in).
return {}
