// Replaced by the picture loaders.
